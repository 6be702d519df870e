# Lets a test executable read workbooks back with python3-xlrd (tests/support/XlrdReadBack.h)
# and use the workbooks made by another spreadsheet program (tests/platform/sheet/data).
# The system python is taken, where the setup script installs xlrd.
find_program(TESSAL_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
function(tessal_xlrd_readback target)
  if(TARGET ${target})
    target_compile_definitions(${target} PRIVATE TESSAL_PYTHON3="${TESSAL_PYTHON3}"
                               XLRD_DUMP_SCRIPT="${PROJECT_SOURCE_DIR}/tests/support/xlrd_dump.py"
                               XLS_CHECK_SCRIPT="${PROJECT_SOURCE_DIR}/tests/support/xls_check.py"
                               OTHER_PROGRAM_XLS="${PROJECT_SOURCE_DIR}/tests/platform/sheet/data/other_program.xls"
                               OTHER_PROGRAM_XLS_BIFF7="${PROJECT_SOURCE_DIR}/tests/platform/sheet/data/other_program_biff7.xls"
                               SHEET_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/platform/sheet/data")
  endif()
endfunction()
