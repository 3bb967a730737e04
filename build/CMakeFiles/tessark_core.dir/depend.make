# Empty dependencies file for tessark_core.
# This may be replaced when dependencies are built.
