# The window and its handlers, as a static library so that tests drive the same code the
# module runs.
add_library(vt_ring_window STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/vars.h ${CMAKE_CURRENT_SOURCE_DIR}/vars.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/image_ctl.h ${CMAKE_CURRENT_SOURCE_DIR}/image_ctl.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/vt_ring_form.h ${CMAKE_CURRENT_SOURCE_DIR}/vt_ring_form.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/module_run.h ${CMAKE_CURRENT_SOURCE_DIR}/module_run.cpp)
target_include_directories(vt_ring_window PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vt_ring_window PUBLIC vt_ring_core vt_ring_art zplatform contract Qt6::Widgets)
target_compile_options(vt_ring_window PRIVATE ${VT_RING_MODULE_FLAGS})

# Only the two entry points leave the module.
set_target_properties(vt_ring_core vt_ring_art vt_ring_window PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

add_library(Vt_Ring MODULE ${CMAKE_CURRENT_SOURCE_DIR}/entry.cpp ${VT_RING_RESOURCES})
set_target_properties(Vt_Ring PROPERTIES PREFIX "" SUFFIX ".so"
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_compile_options(Vt_Ring PRIVATE ${VT_RING_MODULE_FLAGS})
target_link_libraries(Vt_Ring PRIVATE vt_ring_window)
