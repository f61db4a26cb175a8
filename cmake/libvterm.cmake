# libvterm, built here from Debian's source package with our patches, under
# the project's compiler flags so that the sanitizer and fuzz builds see
# into it. The version is pinned: a different .dsc fails the configure.
# Trixie's 0.3.3 rather than bookworm's 0.1.4: it hands strings on in pieces
# as they come (0.1.4 lost one split between writes, or read past the write),
# has the newer upstream fixes, and its faults otherwise are 0.1.4's too.
set(DIZEROD_LIBVTERM_SUITE trixie)
set(DIZEROD_LIBVTERM_VERSION 0.3.3-3)
set(DIZEROD_LIBVTERM_DSC_SHA256 cbb6b144afa851557d623649598b1f0defdeb741aa08ca0a5a835024721e8a58)

set(vterm_dir ${CMAKE_BINARY_DIR}/libvterm)
set(vterm_pin "${DIZEROD_LIBVTERM_SUITE} ${DIZEROD_LIBVTERM_VERSION} ${DIZEROD_LIBVTERM_DSC_SHA256}")
set(vterm_fetched "")
if(EXISTS ${vterm_dir}/fetched.stamp)
  file(READ ${vterm_dir}/fetched.stamp vterm_fetched)
endif()
if(NOT vterm_fetched STREQUAL vterm_pin)
  message(STATUS "Fetching libvterm ${DIZEROD_LIBVTERM_VERSION} from Debian's ${DIZEROD_LIBVTERM_SUITE}")
  execute_process(
    COMMAND ${CMAKE_SOURCE_DIR}/third_party/libvterm/fetch ${vterm_dir} ${DIZEROD_LIBVTERM_SUITE}
      ${DIZEROD_LIBVTERM_VERSION} ${DIZEROD_LIBVTERM_DSC_SHA256}
    RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "libvterm ${DIZEROD_LIBVTERM_VERSION} could not be fetched (see ${vterm_dir}/apt.log)")
  endif()
  file(WRITE ${vterm_dir}/fetched.stamp "${vterm_pin}")
endif()

# The patches, in order, on a fresh copy whenever one of them changes.
file(GLOB vterm_patches ${CMAKE_SOURCE_DIR}/third_party/libvterm/patches/*.patch)
list(SORT vterm_patches)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vterm_patches}
  ${CMAKE_SOURCE_DIR}/third_party/libvterm/patches)
set(vterm_applied "${vterm_pin}")
foreach(patch ${vterm_patches})
  file(SHA256 ${patch} hash)
  string(APPEND vterm_applied "\n${hash}")
endforeach()
set(vterm_was "")
if(EXISTS ${vterm_dir}/patched.stamp)
  file(READ ${vterm_dir}/patched.stamp vterm_was)
endif()
if(NOT vterm_was STREQUAL vterm_applied)
  file(REMOVE_RECURSE ${vterm_dir}/patched)
  file(COPY ${vterm_dir}/source/ DESTINATION ${vterm_dir}/patched)
  foreach(patch ${vterm_patches})
    execute_process(COMMAND patch -d ${vterm_dir}/patched -p1 --batch --forward --fuzz=0 --quiet -i ${patch}
      RESULT_VARIABLE patch_result)
    if(NOT patch_result EQUAL 0)
      message(FATAL_ERROR "libvterm: ${patch} does not apply to ${DIZEROD_LIBVTERM_VERSION}")
    endif()
  endforeach()
  file(WRITE ${vterm_dir}/patched.stamp "${vterm_applied}")
endif()

file(GLOB vterm_sources ${vterm_dir}/patched/src/*.c)
add_library(dz_vterm STATIC ${vterm_sources})
set_target_properties(dz_vterm PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_include_directories(dz_vterm SYSTEM PUBLIC ${vterm_dir}/patched/include)
target_include_directories(dz_vterm PRIVATE ${vterm_dir}/patched/src)
# Its own code, its own warnings: ours are for our code.
target_compile_options(dz_vterm PRIVATE -w)
