# Writes OUTPUT, a C++ source defining builtinSkinFiles (skin/builtinskin.h)
# with the bytes of every file in FILES (a ;-list of paths), named by their
# paths below BASE ("MAIN.PNG", "classic/MAIN.PNG").
# Run as: cmake -DOUTPUT=... -DBASE=... -DFILES=... -P embedfiles.cmake
set(arrays "")
set(entries "")
set(index 0)
foreach(path ${FILES})
  file(RELATIVE_PATH name ${BASE} ${path})
  file(READ ${path} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char file${index}[] = {${bytes}};\n")
  string(APPEND entries "    {\"${name}\", file${index}, sizeof file${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}
  "// Generated from res/winamp by skin/embedfiles.cmake; do not edit.\n"
  "#include \"skin/builtinskin.h\"\n\nnamespace {\n${arrays}}  // namespace\n\n"
  "const BuiltinFile builtinSkinFiles[] = {\n${entries}};\n"
  "const size_t builtinSkinFileCount = ${index};\n")
