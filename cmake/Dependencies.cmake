# Libraries of the system beneath the system layer; tools/install-deps installs their packages.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)

pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)

# Fonts: fontconfig finds the face of a font description, FreeType reads and renders it.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

# OpenGL through EGL (headless or under X), with GLU.
pkg_check_modules(HALVANE_GL REQUIRED IMPORTED_TARGET egl opengl glu)

# Movies: reading and writing the AVI and MOV containers and their codecs. Only src/system/ includes
# these headers.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)

set(HALVANE_SYSTEM_LIBS PkgConfig::SDL2 PkgConfig::JPEG PkgConfig::FREETYPE PkgConfig::FONTCONFIG
                        PkgConfig::HALVANE_GL PkgConfig::FFMPEG)

# libX11's polygon regions are the reference of the tests' region comparison; only the test program
# links it.
pkg_check_modules(X11 IMPORTED_TARGET x11)
