# amb_add_module(<name> SOURCES ... RC <script.rc> [LIBS ...])
# Builds a host-loaded module exporting only PluginMain. Its resource script is
# compiled by windres into the standard .res format and carried in the module
# file's ".rsrc" section, where the host reads it before loading the module.
# In the Windows build the same script is compiled to a COFF object and linked
# into the DLL as its ordinary resources.
find_program(AMB_WINDRES NAMES i686-w64-mingw32-windres windres REQUIRED)
if(NOT WIN32)
  find_program(AMB_OBJCOPY NAMES objcopy REQUIRED)
endif()
find_program(AMB_CPP NAMES cpp REQUIRED)

function(amb_compile_rc out_var rc_file)
  get_filename_component(_base ${rc_file} NAME_WE)
  if(WIN32)
    set(_format coff)
    set(_res ${CMAKE_CURRENT_BINARY_DIR}/${_base}.res.obj)
  else()
    set(_format res)
    set(_res ${CMAKE_CURRENT_BINARY_DIR}/${_base}.res)
  endif()
  # The shared resources the script includes (Ninja does not scan .rc includes).
  file(GLOB _shared CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/shell/resources/*)
  add_custom_command(
    OUTPUT ${_res}
    COMMAND ${AMB_WINDRES} --preprocessor=${AMB_CPP}
            -I${CMAKE_SOURCE_DIR}/shell/resources -I${CMAKE_CURRENT_SOURCE_DIR}
            -O ${_format} -o ${_res} ${rc_file}
    DEPENDS ${rc_file} ${_shared}
    IMPLICIT_DEPENDS CXX ${rc_file}
    COMMENT "windres ${_base}.rc"
    VERBATIM)
  set(${out_var} ${_res} PARENT_SCOPE)
endfunction()

function(amb_add_module name)
  cmake_parse_arguments(M "" "RC" "SOURCES;LIBS" ${ARGN})
  if(WIN32)
    _amb_add_win32_module(${name})
    return()
  endif()
  add_library(${name} MODULE ${M_SOURCES})
  target_link_libraries(${name} PRIVATE amb_shell ${M_LIBS})
  # Float steps stay separate roundings: no contraction into fused multiply-adds.
  target_compile_options(${name} PRIVATE ${AMB_WARNINGS} -ffp-contract=off)
  set_target_properties(${name} PROPERTIES
    PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${AMB_PLUGIN_DIR})
  # PluginMain comes from the shell archive, so the export list is a version
  # script (--exclude-libs would hide it along with the rest of the archive).
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/amb_module.map)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/amb_module.map)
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

# The Windows DLL: PluginMain is its only export (the one dllexport symbol, so
# nothing else is exported automatically) and the C and C++ runtimes are linked
# statically (the toolchain's linker flags), so it imports only system DLLs.
macro(_amb_add_win32_module name)
  set(_objs)
  if(M_RC)
    amb_compile_rc(_res ${CMAKE_CURRENT_SOURCE_DIR}/${M_RC})
    set(_objs ${_res})
  endif()
  add_library(${name} MODULE ${M_SOURCES} ${_objs})
  target_link_libraries(${name} PRIVATE amb_shell ${M_LIBS})
  target_compile_options(${name} PRIVATE ${AMB_WARNINGS} -ffp-contract=off)
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".dll" LIBRARY_OUTPUT_DIRECTORY ${AMB_PLUGIN_DIR})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  if(AMB_BUILD_TESTS)
    # The tests name modules by their native file names (amb_x.so); a copy under
    # that name lets them load the DLL unchanged. Folder scans take only *.dll.
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${name}> ${AMB_PLUGIN_DIR}/${name}.so
      VERBATIM)
  endif()
  set_property(GLOBAL APPEND PROPERTY AMB_MODULES ${name})
endmacro()
