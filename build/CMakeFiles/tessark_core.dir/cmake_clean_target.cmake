file(REMOVE_RECURSE
  "libtessark_core.a"
)
