# SPDX-License-Identifier: MIT
# What the include paths cannot stop: Qt's own include root is on every Qt
# library's path, so a module-qualified include such as <QtWidgets/QWidget>
# compiles in any layer, and a relative "../" path reaches any folder. This
# finds both in the folders FOLDERS; module includes only of MODULES.
#   cmake -DFOLDERS=src/a,src/b [-DMODULES=QtGui,QtWidgets] -P includes.cmake
string(REPLACE "," ";" FOLDERS "${FOLDERS}")
set(pattern "\"\\.\\./")
if(MODULES)
  string(REPLACE "," "|" modules "${MODULES}")
  set(pattern "(${pattern}|<(${modules})/)")
endif()
set(found)
foreach(folder ${FOLDERS})
  file(GLOB sources ${folder}/*.h ${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*${pattern}")
    foreach(line ${lines})
      list(APPEND found "${source}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" found)
  message(FATAL_ERROR "includes that pass by the layers:\n${found}")
endif()
