# Writes a man page from a program's --help text, so the page says exactly what the program does.
# cmake -DPROGRAM=<path> -DNAME=<name> -DVERSION=<x.y.z.w> -DDATE=<yyyy-mm-dd> -DOUTPUT=<file> -P HelpToMan.cmake
foreach(var PROGRAM NAME VERSION DATE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "HelpToMan.cmake: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PROGRAM} --help
                OUTPUT_VARIABLE help RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help failed (${result})")
endif()

# The first non-blank line that does not start with "Usage" names what the program is.
string(REPLACE "\n" ";" lines "${help}")
set(summary "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" stripped)
  if(NOT stripped STREQUAL "" AND NOT stripped MATCHES "^[Uu]sage")
    set(summary "${stripped}")
    break()
  endif()
endforeach()
string(REGEX REPLACE "\\.$" "" summary "${summary}")

# Roff escapes: backslashes first, then dashes; a leading dot or quote would start a request.
function(roff_text out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  if(NOT text MATCHES "\n$")
    string(APPEND text "\n")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
roff_text(body "${help}")
string(REPLACE "\\" "\\e" summary "${summary}")
string(REPLACE "-" "\\-" summary "${summary}")

# A program with commands (a "Commands:" list of indented names) gets each command's own --help too.
set(commands_section "")
set(in_commands FALSE)
set(command_names "")
foreach(line IN LISTS lines)
  if(line MATCHES "^Commands:")
    set(in_commands TRUE)
  elseif(in_commands AND line MATCHES "^  ([a-z][a-z0-9-]*)( |$)")
    list(APPEND command_names "${CMAKE_MATCH_1}")
  elseif(in_commands AND NOT line MATCHES "^ ")
    set(in_commands FALSE)
  endif()
endforeach()
list(REMOVE_DUPLICATES command_names)
foreach(command IN LISTS command_names)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PROGRAM} ${command} --help
                  OUTPUT_VARIABLE command_help RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result EQUAL 0 OR command_help STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} ${command} --help failed (${result})")
  endif()
  roff_text(command_body "${command_help}")
  string(REPLACE "-" "\\-" command_roff "${command}")
  string(APPEND commands_section ".SS ${command_roff}\n.nf\n${command_body}.fi\n")
endforeach()
if(NOT commands_section STREQUAL "")
  set(commands_section ".SH COMMANDS\nWhat\n.B ${NAME} \\fICOMMAND\\fR \\-\\-help\nprints for each command.\n${commands_section}")
endif()
string(TOUPPER "${NAME}" title)
string(REPLACE "-" "\\-" name_roff "${NAME}")

file(WRITE ${OUTPUT}
".TH ${title} 1 \"${DATE}\" \"Voltaris ${VERSION}\" \"User Commands\"
.SH NAME
${name_roff} \\- ${summary}
.SH DESCRIPTION
The text below is what
.B ${name_roff} \\-\\-help
prints.
.PP
.nf
${body}.fi
${commands_section}.SH SEE ALSO
.BR voltaris (1)
")
