[list]
filter_extension=ÿ.
