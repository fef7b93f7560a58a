# cmake -DIN=file -DOUT=file.cpp -DKIND=FORM -DNAME=Tfrm_main -DSYMBOL=ident -P EmbedResource.cmake
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" len)
math(EXPR size "${len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp"
"// Generated from ${IN}.\n#include \"platform/core/formres.h\"\n\nnamespace {\nconst unsigned char kData[] = {\n${bytes}0};\nstruct Registrar {\n  Registrar() { RegisterResource(\"${KIND}\", \"${NAME}\", kData, ${size}); }\n} registrar;\n}  // namespace\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
