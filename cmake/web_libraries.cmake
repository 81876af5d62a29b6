# The web build's libraries. Emscripten cannot link the machine's own .a
# files, so each library the native build finds installed is compiled here
# from its Debian source package (scripts/fetch-web-sources.sh puts them in
# HAUNTED_WEB_DEPS and writes sources.cmake), under the same target names the
# native build uses, so that everything below links the same way. The
# header-only ones (nlohmann-json, glm, CLI11) are the machine's headers, seen
# through a folder of links (the machine's /usr/include itself would shadow
# Emscripten's C library).

set(HAUNTED_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps" CACHE PATH "sources fetched by scripts/fetch-web-sources.sh")
if(NOT EXISTS "${HAUNTED_WEB_DEPS}/sources.cmake")
  message(FATAL_ERROR "no library sources in ${HAUNTED_WEB_DEPS}: run scripts/fetch-web-sources.sh (make web does)")
endif()
include("${HAUNTED_WEB_DEPS}/sources.cmake")

# Exceptions are off by default in Emscripten, and a throw would abort.
# WebAssembly's own exceptions, not Emscripten's JavaScript ones: with those
# every call that may unwind goes out to JavaScript and back, which made the
# game's frame several times dearer (Chromium and node 20 have them).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# What libc++ 13 lacks (src/compat/README.md), ahead of the library's own headers.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/src/compat)

set(header_links "${PROJECT_BINARY_DIR}/machine-headers")
file(MAKE_DIRECTORY "${header_links}")
foreach(dir nlohmann glm CLI stb)
  if(NOT EXISTS "${header_links}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${header_links}/${dir}" SYMBOLIC)
  endif()
endforeach()
foreach(target nlohmann_json::nlohmann_json glm::glm CLI11::CLI11)
  string(MAKE_C_IDENTIFIER ${target} id)
  add_library(${id} INTERFACE)
  target_include_directories(${id} SYSTEM INTERFACE "${header_links}")
  add_library(${target} ALIAS ${id})
endforeach()
target_compile_definitions(glm__glm INTERFACE GLM_FORCE_SILENT_WARNINGS)

# Third-party code keeps its own warnings out of ours.
function(web_third_party name)
  add_library(${name} STATIC ${ARGN})
  target_compile_options(${name} PRIVATE -w)
endfunction()

# Bullet: its three unity files, single precision as Debian builds it.
web_third_party(web_bullet ${HAUNTED_WEB_BULLET_SRC}/btLinearMathAll.cpp
  ${HAUNTED_WEB_BULLET_SRC}/btBulletCollisionAll.cpp ${HAUNTED_WEB_BULLET_SRC}/btBulletDynamicsAll.cpp)
target_include_directories(web_bullet SYSTEM PUBLIC ${HAUNTED_WEB_BULLET_SRC})
add_library(PkgConfig::BULLET ALIAS web_bullet)

# SQLite's amalgamation: one thread, no extensions to load.
enable_language(C)
web_third_party(web_sqlite ${HAUNTED_WEB_SQLITE_SRC}/sqlite3.c)
target_compile_definitions(web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION)
target_include_directories(web_sqlite SYSTEM PUBLIC ${HAUNTED_WEB_SQLITE_SRC})
add_library(PkgConfig::SQLITE3 ALIAS web_sqlite)

foreach(module Recast Detour DetourCrowd)
  file(GLOB module_sources ${HAUNTED_WEB_RECAST_SRC}/${module}/Source/*.cpp)
  web_third_party(web_${module} ${module_sources})
  target_include_directories(web_${module} SYSTEM PUBLIC ${HAUNTED_WEB_RECAST_SRC}/${module}/Include)
  add_library(RecastNavigation::${module} ALIAS web_${module})
endforeach()
target_link_libraries(web_DetourCrowd PUBLIC web_Detour)

# Dear ImGui for the debug overlay: the core and its OpenGL 3 / WebGL2 renderer.
web_third_party(web_imgui ${HAUNTED_WEB_IMGUI_SRC}/imgui.cpp ${HAUNTED_WEB_IMGUI_SRC}/imgui_draw.cpp
  ${HAUNTED_WEB_IMGUI_SRC}/imgui_tables.cpp ${HAUNTED_WEB_IMGUI_SRC}/imgui_widgets.cpp
  ${HAUNTED_WEB_IMGUI_SRC}/backends/imgui_impl_opengl3.cpp)
target_include_directories(web_imgui SYSTEM PUBLIC ${HAUNTED_WEB_IMGUI_SRC})
