# The web build: the same engine and game, compiled by Emscripten into one page (WebGL 2, the
# browser's fetch, SQLite on IndexedDB). scripts/web.sh configures it with emcmake and points
# KX_WEB_DEPS at the SDL2, Bullet and SQLite it built from their Debian sources.
set(KX_WEB_DEPS "" CACHE PATH "Prefix holding the web builds of SDL2, Bullet and SQLite")
if(NOT EXISTS "${KX_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "KX_WEB_DEPS must name the prefix made by scripts/web/deps.sh")
endif()

# Every warning on, as errors with KX_WERROR (scripts/test.sh); the compiler still calls C++20
# coroutines by their experimental names (cmake/web-include).
option(KX_WERROR "Treat compiler warnings as errors" OFF)
set(KX_WARNINGS -Wall -Wextra -Wno-deprecated-experimental-coroutine)
if(KX_WERROR)
  list(APPEND KX_WARNINGS -Werror)
endif()
# One thread, as a page served over plain http to a phone on the same network has (shared memory
# for threads needs a secure, cross-origin isolated page): the SDK loop and HTTP have web adapters.
set(KX_WEB_FLAGS -fexceptions)
add_compile_options(${KX_WEB_FLAGS})
add_link_options(${KX_WEB_FLAGS})

function(kx_glob out)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${ARGN})
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The engine: every desktop source, with the browser's adapters (*.web.cpp) in place of the ones
# they replace.
kx_glob(KX_PLATFORM_SRC src/platform/*.cpp)
list(FILTER KX_PLATFORM_SRC EXCLUDE REGEX "/src/platform/(net/HttpClient|sdk/SdkThread)\\.cpp$")
add_library(kx_platform OBJECT ${KX_PLATFORM_SRC})
target_include_directories(kx_platform PUBLIC src)
target_include_directories(kx_platform SYSTEM PUBLIC
  /usr/include/stb ${KX_WEB_DEPS}/include ${KX_WEB_DEPS}/include/SDL2 ${KX_WEB_DEPS}/include/bullet)
# nlohmann-json is header-only: Debian's copy serves as it is, seen through a folder of its own so
# the rest of the host's /usr/include stays out of the web build.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/hostinc)
file(CREATE_LINK /usr/include/nlohmann ${CMAKE_BINARY_DIR}/hostinc/nlohmann SYMBOLIC)
file(CREATE_LINK /usr/include/tiny_gltf.h ${CMAKE_BINARY_DIR}/hostinc/tiny_gltf.h SYMBOLIC)
target_include_directories(kx_platform SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/hostinc)
# What Emscripten's C++ library names differently (cmake/web-include).
target_include_directories(kx_platform SYSTEM BEFORE PUBLIC ${CMAKE_SOURCE_DIR}/cmake/web-include)
target_compile_options(kx_platform PRIVATE ${KX_WARNINGS})
target_compile_definitions(kx_platform PUBLIC KX_DEFAULT_ASSETS="/assets")

kx_glob(KX_GAME_SRC src/profile/*.cpp src/gameplay/*.cpp src/creatures/*.cpp src/menus/*.cpp src/ads/*.cpp)
add_library(kx_game OBJECT ${KX_GAME_SRC})
target_compile_options(kx_game PRIVATE ${KX_WARNINGS})
target_link_libraries(kx_game PUBLIC kx_platform)

kx_glob(KX_APP_SRC src/app/*.cpp)
list(FILTER KX_APP_SRC EXCLUDE REGEX "/src/app/main(\\.web)?\\.cpp$")
add_library(kx_app OBJECT ${KX_APP_SRC})
target_compile_options(kx_app PRIVATE ${KX_WARNINGS})
target_link_libraries(kx_app PUBLIC kx_game kx_platform)

add_executable(kxhunt src/app/main.web.cpp)
target_compile_options(kxhunt PRIVATE ${KX_WARNINGS})
target_link_libraries(kxhunt PRIVATE kx_app kx_game kx_platform
  ${KX_WEB_DEPS}/lib/libSDL2.a ${KX_WEB_DEPS}/lib/libBulletDynamics.a
  ${KX_WEB_DEPS}/lib/libBulletCollision.a ${KX_WEB_DEPS}/lib/libLinearMath.a
  ${KX_WEB_DEPS}/lib/libsqlite3.a)
set_target_properties(kxhunt PROPERTIES SUFFIX ".html")  # with kxhunt.js, .wasm and .data

# The assets and the interface fonts go into one package the page downloads beside the code.
set(KX_FONT_DIR /usr/share/fonts/truetype/dejavu)
target_link_options(kxhunt PRIVATE
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sMAXIMUM_MEMORY=1073741824
  -sFETCH=1 -lidbfs.js
  # SDL2's audio, built outside Emscripten's own ports, calls these from its JavaScript.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json
  -sEXIT_RUNTIME=0 -sENVIRONMENT=web -sMINIFY_HTML=0 --profiling-funcs
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_kx_web_query,_kx_web_free
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,stringToUTF8,lengthBytesUTF8,FS
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${KX_FONT_DIR}/DejaVuSans.ttf@${KX_FONT_DIR}/DejaVuSans.ttf"
  "SHELL:--preload-file ${KX_FONT_DIR}/DejaVuSans-Bold.ttf@${KX_FONT_DIR}/DejaVuSans-Bold.ttf"
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html")
# A rebuilt page whenever an asset changes.
file(GLOB_RECURSE KX_WEB_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET kxhunt APPEND PROPERTY LINK_DEPENDS ${KX_WEB_ASSETS})
set_property(TARGET kxhunt APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/shell.html)
