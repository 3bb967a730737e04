# Empty dependencies file for tessark.
# This may be replaced when dependencies are built.
