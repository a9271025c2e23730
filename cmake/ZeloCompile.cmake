# SPDX-License-Identifier: MIT
# Compile settings that every build of the sources shares: the main tree and
# the fuzz targets (fuzz/CMakeLists.txt) include this one file.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_AUTOMOC ON)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets SerialPort)

add_compile_options(-Wall -Wextra -Wpedantic)
