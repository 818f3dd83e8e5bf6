# Outside libraries, all from Debian packages installed by scripts/setup.
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(Boost REQUIRED)
# Boost 1.74's Asio looks for C++20 coroutines through GCC's macros or libc++'s
# <experimental/coroutine>; Clang over libstdc++ has them too, and is told so.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_definitions(BOOST_ASIO_HAS_CO_AWAIT BOOST_ASIO_HAS_STD_COROUTINE)
endif()
find_package(PkgConfig REQUIRED)
# Video of platform/media; libavdevice is the device input of the desktop's camera. Its headers
# only: platform/media/video/video_decoder.cpp loads the libraries when video is first used
# (docs/ARCHITECTURE.md, "Build cost"), so no program links them.
pkg_check_modules(FFMPEG REQUIRED libavformat libavcodec libswscale libavutil libavdevice)
add_library(kestrel_ffmpeg_headers INTERFACE)
target_include_directories(kestrel_ffmpeg_headers SYSTEM INTERFACE ${FFMPEG_INCLUDE_DIRS})
target_compile_options(kestrel_ffmpeg_headers INTERFACE ${FFMPEG_CFLAGS_OTHER})
target_link_libraries(kestrel_ffmpeg_headers INTERFACE ${CMAKE_DL_LIBS})
pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET zbar)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
# Zip archives: the welcome page's activity package (unpacked by the app, made by kestrel-services).
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
# XML documents: the event parser of platform/base (base::XMLParser).
pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET expat)
# Graphics and text of platform/ui.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
find_package(Freetype REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-ft)
# HTML layout of the web view, and the HTML reader it stands on (the web view reads a page once
# itself to cap its depth, platform/ui/web/html_depth.cpp).
find_package(litehtml CONFIG REQUIRED)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
if(KESTREL_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KESTREL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
