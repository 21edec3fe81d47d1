# velmora_embed_bundle(<target> <folder>) compiles the files of an application bundle's source folder
# into <target>: Info.plist, and everything else as the bundle's resources (their paths relative to the
# folder), behind sim/OwnBundleResources.h. Made again when a file changes.
function(velmora_embed_bundle target folder)
  file(GLOB_RECURSE files RELATIVE ${folder} CONFIGURE_DEPENDS ${folder}/*)
  list(SORT files)
  set(arrays "")
  set(entries "")
  set(index 0)
  foreach(relative IN LISTS files)
    file(READ ${folder}/${relative} hex HEX)
    string(LENGTH "${hex}" length)
    math(EXPR size "${length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "const unsigned char kFile${index}[] = {${bytes}0x00};\n")
    string(APPEND entries "      {\"${relative}\", {kFile${index}, kFile${index} + ${size}}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/OwnBundleFiles.cpp)
  file(WRITE ${source}.in
    "// Made by CMake from ${folder}; do not edit.\n"
    "#include \"sim/OwnBundleResources.h\"\n\n"
    "namespace velmora::sim {\n\nnamespace {\n\n${arrays}\n}  // namespace\n\n"
    "const std::vector<BundleFile>& ownBundleFiles() {\n"
    "  static const std::vector<BundleFile> files{\n${entries}  };\n"
    "  return files;\n}\n\n}  // namespace velmora::sim\n")
  configure_file(${source}.in ${source} COPYONLY)
  target_sources(${target} PRIVATE ${source})
endfunction()
