# A target's files compile in batches of eight, or of the size given (0:
# all in one): the headers (Qt, the standard library, GoogleTest) are most
# of a file's compile time, and a batch reads them once. Files with options
# of their own compile alone.
function(qb_unity target)
  set(size 8)
  if(ARGC GREATER 1)
    set(size ${ARGV1})
  endif()
  if(QB_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
  endif()
endfunction()

# One static library per subsystem. Sources are picked up by glob so that
# work on different files of one subsystem never touches a shared list.
# Files under <subsystem>/qt/ form a separate "<name>_qt" library: the only
# place where a subsystem below the widgets may use QtGui/QtWidgets.
function(qb_subsystem_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;QT_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(plain_srcs)
  set(qt_srcs)
  foreach(s IN LISTS srcs)
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${s})
    if(rel MATCHES "^qt/|/qt/")
      list(APPEND qt_srcs ${s})
    else()
      list(APPEND plain_srcs ${s})
    endif()
  endforeach()
  if(NOT plain_srcs)
    set(plain_srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${plain_srcs})
  qb_unity(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  if(qt_srcs AND QB_BUILD_GUI)
    add_library(${name}_qt STATIC ${qt_srcs})
    qb_unity(${name}_qt)
    set_target_properties(${name}_qt PROPERTIES AUTOMOC ON)
    target_link_libraries(${name}_qt PUBLIC ${name} Qt6::Widgets Qt6::Gui ${ARG_QT_DEPS})
  endif()
endfunction()
