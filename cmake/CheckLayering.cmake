# Every include points one way:
#   apps -> host -> platform layer (shell/platform) <- shell <- copies <- filters
# No filter includes another filter, the shell knows no filter, and inside the
# host the text model lies below the document core, which lies below SVG and
# the renderer. A file that breaks a rule stops the configure.
set(_amb_filter_dirs glyphscatter swellix hexburrow orbitel strewfield inverso tilecast stackmount kinkwell)
list(JOIN _amb_filter_dirs "|" _amb_filters)

# Fails if a file under DIR (less the EXCEPT folder, if given) includes a path
# matching one of the alternatives of PATTERN.
function(_amb_forbid dir pattern why)
  cmake_parse_arguments(arg "" "EXCEPT" "" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(arg_EXCEPT)
    list(FILTER files EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${arg_EXCEPT}/")
  endif()
  foreach(f ${files})
    file(STRINGS ${f} bad REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${pattern})")
    if(bad)
      message(FATAL_ERROR "${f} ${why}: ${bad}")
    endif()
  endforeach()
endfunction()

foreach(dir ${_amb_filter_dirs})
  set(others ${_amb_filter_dirs})
  list(REMOVE_ITEM others ${dir})
  list(JOIN others "|" others)
  _amb_forbid(${dir} "(host|apps|${others})/" "includes code outside its filter, the shell and the copies library")
endforeach()
_amb_forbid(copies "(host|apps|${_amb_filters})/" "includes host or filter code")
_amb_forbid(shell "(host|apps|copies|${_amb_filters})/" "includes host or filter code")
_amb_forbid(shell/platform "(host|apps|copies|${_amb_filters})/|shell/[^p]" "reaches above the platform layer")
_amb_forbid(host "(apps|copies|${_amb_filters})/|shell/[^p]" "includes an app, a filter or the modules' shell")
_amb_forbid(host/res "host/(core|text|svg|render|adm|loader|fault)/" "reaches above the resource reader")
_amb_forbid(host/text "host/(core|svg|render|adm|loader|fault|res)/|host/[a-z_]+\\.h" "reaches above the text model")
_amb_forbid(host/core "host/(svg|render|adm|loader|fault)/" "reaches above the document core")
_amb_forbid(host/svg "host/(render|adm|loader|fault)/" "reaches above SVG")
