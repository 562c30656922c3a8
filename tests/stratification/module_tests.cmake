# The stratification tasks, their facts, their catalogue and the module.
tolmo_test_executable(stratification_module_tests
  ${CMAKE_CURRENT_LIST_DIR}/stratification_info_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/stratification_module_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/stratification_output_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/stratification_task_facts_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/stratification_values_test.cc
)
# The module's day files are checked as the service's day writer assembles them.
target_link_libraries(stratification_module_tests PRIVATE tolmo_stratification tolmo_service)
target_compile_definitions(stratification_module_tests PRIVATE
  FIXTURE_DIR="${CMAKE_CURRENT_LIST_DIR}/fixtures")
gtest_discover_tests(stratification_module_tests)
