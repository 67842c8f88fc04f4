# Read by cpack when it starts: the package is dated with the build's time
# (SOURCE_DATE_EPOCH at the configure), unless one is given now.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_LUMAPLOT_SOURCE_DATE_EPOCH}")
endif()
