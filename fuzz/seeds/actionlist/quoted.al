replace SELECTED "say ""hi""" ""
nope  "a b"   c
