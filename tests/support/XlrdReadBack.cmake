# Lets a test executable read workbooks back with python3-xlrd (tests/support/XlrdReadBack.h).
# The system python is taken, where the setup script installs xlrd.
find_program(TESSAL_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
function(tessal_xlrd_readback target)
  if(TARGET ${target})
    target_compile_definitions(${target} PRIVATE TESSAL_PYTHON3="${TESSAL_PYTHON3}"
                               XLRD_DUMP_SCRIPT="${PROJECT_SOURCE_DIR}/tests/support/xlrd_dump.py")
  endif()
endfunction()
