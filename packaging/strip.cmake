# SPDX-License-Identifier: MIT
# Run by CPack on the staged files before it packs them: strips the programs
# the way Debian's own packaging does, the .comment and .note sections too.
file(GLOB programs "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_ZELO_STRIP} --remove-section=.comment --remove-section=.note
                          ${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
