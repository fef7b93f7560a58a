# cmake -DIN=file -DOUT=file.inc -DKIND=FORM -DNAME=Tfrm_main -DSYMBOL=ident -P EmbedResource.cmake
# Writes a fragment of the kind's resource unit (brisquell_resources): the file's bytes and
# their registration, under names of their own so that the unit can hold every fragment.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" len)
math(EXPR size "${len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp"
"// Generated from ${IN}.\nnamespace {\nconst unsigned char k${SYMBOL}[] = {\n${bytes}0};\nconst bool r${SYMBOL} = (RegisterResource(\"${KIND}\", \"${NAME}\", k${SYMBOL}, ${size}), true);\n}  // namespace\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
