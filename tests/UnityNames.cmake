# The build compiles each target's files in batches (CMAKE_UNITY_BUILD), so
# two files of one target must not both define a name of their own (in an
# anonymous namespace, static, a namespace-scope constant, a type of the
# file, a test name), nor one that a header of the target or a "using
# namespace" of another file brings in. Which files share a batch changes
# with every file added, so the names are checked here for every target,
# whatever the batches are now: tools/unity_names reads the sources of each
# target listed in unity_targets.txt. Included after every folder has made its
# targets; run in the build without the sanitizers (the sources are the same
# in both).

# The targets made in `dir` and the folders below it.
function(vexa_targets_below dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    vexa_targets_below(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

if(NOT VEXA_SANITIZE AND TARGET unity_names)
  vexa_targets_below(${PROJECT_SOURCE_DIR} vexa_all_targets)
  set(vexa_target_list "")
  foreach(t IN LISTS vexa_all_targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      string(APPEND vexa_target_list
             "target ${t}\n$<TARGET_PROPERTY:${t},SOURCE_DIR>\n$<JOIN:$<TARGET_PROPERTY:${t},SOURCES>,\n>\n")
    endif()
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/unity_targets.txt CONTENT "${vexa_target_list}")
  add_test(NAME unity_names_unique
           COMMAND unity_names ${CMAKE_BINARY_DIR}/unity_targets.txt ${PROJECT_SOURCE_DIR})
endif()
