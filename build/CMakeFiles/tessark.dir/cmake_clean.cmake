file(REMOVE_RECURSE
  "CMakeFiles/tessark.dir/app/main.cpp.o"
  "CMakeFiles/tessark.dir/app/main.cpp.o.d"
  "tessark"
  "tessark.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/tessark.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
