# Finds Recast/Detour as Debian's librecast-dev installs it (headers in
# <prefix>/include/recastnavigation, one shared library per module, no CMake
# package config of its own) and defines imported targets:
#
#   RecastNavigation::Recast        navigation mesh building
#   RecastNavigation::Detour        navigation mesh queries
#   RecastNavigation::DetourCrowd   crowds of agents (links Detour)
#
# Sets RecastNavigation_FOUND and RecastNavigation_INCLUDE_DIR.

find_path(RecastNavigation_INCLUDE_DIR NAMES Recast.h DetourNavMesh.h PATH_SUFFIXES recastnavigation)

foreach(module Recast Detour DetourCrowd)
  find_library(RecastNavigation_${module}_LIBRARY NAMES ${module})
  mark_as_advanced(RecastNavigation_${module}_LIBRARY)
endforeach()
mark_as_advanced(RecastNavigation_INCLUDE_DIR)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(RecastNavigation
  REQUIRED_VARS RecastNavigation_INCLUDE_DIR RecastNavigation_Recast_LIBRARY RecastNavigation_Detour_LIBRARY
                RecastNavigation_DetourCrowd_LIBRARY)

if(RecastNavigation_FOUND)
  foreach(module Recast Detour DetourCrowd)
    if(NOT TARGET RecastNavigation::${module})
      add_library(RecastNavigation::${module} UNKNOWN IMPORTED)
      # The headers include each other by bare name, so the folder itself is
      # the include directory.
      set_target_properties(RecastNavigation::${module} PROPERTIES
        IMPORTED_LOCATION "${RecastNavigation_${module}_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${RecastNavigation_INCLUDE_DIR}")
    endif()
  endforeach()
  set_property(TARGET RecastNavigation::DetourCrowd APPEND PROPERTY INTERFACE_LINK_LIBRARIES RecastNavigation::Detour)
endif()
