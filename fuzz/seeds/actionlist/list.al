replace ALL a "b c" -cr
replace 1 "" hello -c
move 1-2 1,3,5-9
move "1:SELECTED" 3
case xyz
case upper "" w
case title "x\\ry" w
# a comment
