# amb_add_module(<name> SOURCES ... RC <script.rc> [LIBS ...])
# Builds a host-loaded module exporting only PluginMain. Its resource script is
# compiled by windres into the standard .res format and carried in the module
# file's ".rsrc" section, where the host reads it before loading the module.
find_program(AMB_WINDRES NAMES i686-w64-mingw32-windres windres REQUIRED)
find_program(AMB_OBJCOPY NAMES objcopy REQUIRED)
find_program(AMB_CPP NAMES cpp REQUIRED)

function(amb_compile_rc out_var rc_file)
  get_filename_component(_base ${rc_file} NAME_WE)
  set(_res ${CMAKE_CURRENT_BINARY_DIR}/${_base}.res)
  add_custom_command(
    OUTPUT ${_res}
    COMMAND ${AMB_WINDRES} --preprocessor=${AMB_CPP}
            -I${CMAKE_SOURCE_DIR}/shell/resources -I${CMAKE_CURRENT_SOURCE_DIR}
            -O res -o ${_res} ${rc_file}
    DEPENDS ${rc_file}
    IMPLICIT_DEPENDS CXX ${rc_file}
    COMMENT "windres ${_base}.rc"
    VERBATIM)
  set(${out_var} ${_res} PARENT_SCOPE)
endfunction()

function(amb_add_module name)
  cmake_parse_arguments(M "" "RC" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${M_SOURCES})
  target_link_libraries(${name} PRIVATE amb_shell ${M_LIBS})
  target_compile_options(${name} PRIVATE ${AMB_WARNINGS})
  set_target_properties(${name} PROPERTIES
    PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${AMB_PLUGIN_DIR})
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
  if(M_RC)
    amb_compile_rc(_res ${CMAKE_CURRENT_SOURCE_DIR}/${M_RC})
    add_custom_target(${name}_res DEPENDS ${_res})
    add_dependencies(${name} ${name}_res)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${_res})
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${AMB_OBJCOPY} --add-section .rsrc=${_res} --set-section-flags .rsrc=noload,readonly
              $<TARGET_FILE:${name}>
      VERBATIM)
  endif()
  set_property(GLOBAL APPEND PROPERTY AMB_MODULES ${name})
endfunction()
