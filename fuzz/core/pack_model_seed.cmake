# Run with -P: writes OUTPUT as the model_db_reader target reads its input, the u32 byte
# length of MAIN (little-endian), MAIN, then LINKED.
file(SIZE "${MAIN}" size)
set(prefix "")
foreach(shift 0 8 16 24)
  # As octal escapes, the only ones every printf (dash's built-in too) understands.
  math(EXPR byte "(${size} >> ${shift}) & 255")
  math(EXPR high "${byte} / 64")
  math(EXPR middle "(${byte} / 8) % 8")
  math(EXPR low "${byte} % 8")
  string(APPEND prefix "\\${high}${middle}${low}")
endforeach()
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
# CMake writes no bytes itself: printf writes the length, cat the two files after it.
execute_process(
  COMMAND sh -c "printf '${prefix}' > \"$1\" && cat \"$2\" \"$3\" >> \"$1\"" pack "${OUTPUT}.tmp" "${MAIN}" "${LINKED}"
  RESULT_VARIABLE failed)
if(failed)
  file(REMOVE "${OUTPUT}.tmp")
  message(FATAL_ERROR "cannot write ${OUTPUT}")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
