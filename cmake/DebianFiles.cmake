# Run by CPack on the staged files before it builds the package: adds the two
# documents every Debian package carries, the copyright file (our licence in
# Debian's format, which stands for LICENSE here) and the compressed changelog,
# and the system's configuration file /etc/lumaplot/lumaplot.CFG (a conffile:
# an upgrade keeps what the administrator made of it); and takes the
# compilers' notes (.comment) out of the stripped programs, as Debian's own
# packaging does.
set(doc "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_PACKAGE_NAME}")
if(NOT IS_DIRECTORY "${doc}")
  message(FATAL_ERROR "no documentation directory in the staged files: ${doc}")
endif()

file(STRINGS "${CPACK_RESOURCE_FILE_LICENSE}" licence)
set(body "")
foreach(line IN LISTS licence)
  if(line STREQUAL "")
    string(APPEND body " .\n")
  else()
    string(APPEND body " ${line}\n")
  endif()
endforeach()
string(TIMESTAMP year "%Y" UTC)
file(WRITE "${doc}/copyright"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: Lumaplot\n"
  "Upstream-Contact: ${CPACK_PACKAGE_CONTACT}\n\n"
  "Files: *\n"
  "Copyright: ${year} ${CPACK_PACKAGE_VENDOR}\n"
  "License: Expat\n${body}")

string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${doc}/changelog"
  "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${CPACK_PACKAGE_VERSION}.\n\n"
  " -- ${CPACK_PACKAGE_CONTACT}  ${date}\n")
execute_process(COMMAND gzip -9nf "${doc}/changelog" RESULT_VARIABLE gzipped)
if(NOT gzipped EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${doc}/changelog")
endif()

file(MAKE_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}/etc/lumaplot")
file(COPY_FILE "${CPACK_LUMAPLOT_SOURCE_DIR}/data/lumaplot.CFG" "${CPACK_TEMPORARY_DIRECTORY}/etc/lumaplot/lumaplot.CFG")
file(REMOVE "${doc}/LICENSE")
file(GLOB programs "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_LUMAPLOT_OBJCOPY}" --remove-section=.comment "${program}" RESULT_VARIABLE copied)
  if(NOT copied EQUAL 0)
    message(FATAL_ERROR "objcopy failed on ${program}")
  endif()
endforeach()
