# Writes the page in one file: PAGE (index.html) with the script PROGRAM written
# in place of the comment that marks the program's script, the program told it
# is inside, and the lines only the served site has (marked data-site-only)
# left out.
#   cmake -DPAGE=... -DPROGRAM=... -DOUT=... -P single_file.cmake
file(READ ${PAGE} page)
file(READ ${PROGRAM} program)
# A script ends at the first "</script" whatever its quotes: none may stand inside.
string(REPLACE "</script" "<\\/script" program "${program}")
set(tag "<!-- The program's script (the page in one file has it here) -->")
string(FIND "${page}" "${tag}" at)
if(at LESS 0)
  message(FATAL_ERROR "${PAGE} has no ${tag}")
endif()
string(REPLACE "${tag}" "<script>\nvar LumaplotInside = true;\n${program}\n</script>" page "${page}")
string(REGEX REPLACE "\n[^\n]*data-site-only[^\n]*" "" page "${page}")
file(WRITE ${OUT} "${page}")
