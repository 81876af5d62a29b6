# The game folders include each other in one direction, as docs/architecture.md
# states: a feature folder includes the record and HUD (flow/) and the folders
# below it; flow/ includes the ad hooks, and GameManager's sources also the
# classes the record holds and drives. Headers include only platform/ and their
# own folder, and nothing of the game includes runtime/.
#
# Each entry: a folder, then the folders its sources may include besides
# platform/ and itself.
cmake_minimum_required(VERSION 3.25)

set(rules
  "ads:"
  "dolls:"
  "cat:flow"
  "guidance:flow"
  "objects:flow,cat,guidance"
  "player:flow,objects"
  "hazards:flow,player"
  "enemy:flow,player"
  "flow:ads")
set(record_may objects guidance enemy)  # besides flow's own list, for flow/GameManager*.cpp

set(problems "")
set(folders "")
foreach(rule IN LISTS rules)
  string(REPLACE ":" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(APPEND folders ${folder})
  set(may_${folder} platform ${folder})
  list(LENGTH parts count)
  if(count GREATER 1)
    list(GET parts 1 others)
    string(REPLACE "," ";" others "${others}")
    list(APPEND may_${folder} ${others})
  endif()
endforeach()

foreach(folder IN LISTS folders)
  file(GLOB files ${SRC}/${folder}/*.h ${SRC}/${folder}/*.cpp)
  if(NOT files)
    list(APPEND problems "src/${folder}/ has no files: the rules above name a folder that is gone")
  endif()
  foreach(file IN LISTS files)
    get_filename_component(name ${file} NAME)
    file(STRINGS ${file} includes REGEX "^#include \"[^\"]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^/\"]+)/.*" "\\1" target "${line}")
      if(name MATCHES "\\.h$")
        set(may platform ${folder})
      elseif(folder STREQUAL "flow" AND name MATCHES "^GameManager")
        set(may ${may_flow} ${record_may})
      else()
        set(may ${may_${folder}})
      endif()
      if(NOT target IN_LIST may)
        list(JOIN may ", " may_text)
        list(APPEND problems "src/${folder}/${name}: ${line} (allowed: ${may_text})")
      endif()
    endforeach()
  endforeach()
endforeach()

# Every game folder of the `game` library is under a rule.
file(GLOB entries LIST_DIRECTORIES true ${SRC}/*)
foreach(entry IN LISTS entries)
  get_filename_component(folder ${entry} NAME)
  if(IS_DIRECTORY ${entry} AND NOT folder MATCHES "^(platform|runtime|app)$" AND NOT folder IN_LIST folders)
    file(GLOB sources ${entry}/*.h ${entry}/*.cpp)
    if(sources)
      list(APPEND problems "src/${folder}/ is under no rule of tests/check_include_direction.cmake")
    endif()
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "includes against the direction of docs/architecture.md:\n  ${text}")
endif()
