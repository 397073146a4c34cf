# marker geometry, diagram drawings and the picture resources
add_library(vt_ring_art STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/marker_geometry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/diagram_art.cpp)
target_compile_options(vt_ring_art PRIVATE ${VT_RING_MODULE_FLAGS})
target_include_directories(vt_ring_art PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vt_ring_art PUBLIC Qt6::Gui Qt6::Svg)

# The pictures (SVG, one file per named bitmap). A static library would let the linker
# drop the unreferenced resource initialiser, so whoever needs the pictures compiles this
# file into its own target (the module library, the picture tests).
set(VT_RING_RESOURCES ${CMAKE_CURRENT_SOURCE_DIR}/resources/vt_ring.qrc)
set(VT_RING_RESOURCES ${VT_RING_RESOURCES} PARENT_SCOPE)
