# pure logic: question bank, answer key, scoring, crank model, protocol file
add_library(vt_ring_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/question_bank.cpp
  ${CMAKE_CURRENT_LIST_DIR}/question_bank.h
  ${CMAKE_CURRENT_LIST_DIR}/answer_key.cpp
  ${CMAKE_CURRENT_LIST_DIR}/answer_key.h
  ${CMAKE_CURRENT_LIST_DIR}/crank_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crank_model.h
  ${CMAKE_CURRENT_LIST_DIR}/sequencing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sequencing.h
  ${CMAKE_CURRENT_LIST_DIR}/protocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol.h
)
# The logic is linked into the module library, so it is built as the module is.
target_compile_options(vt_ring_core PRIVATE ${VT_RING_MODULE_FLAGS})
target_include_directories(vt_ring_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vt_ring_core PUBLIC zplatform Qt6::Core)
