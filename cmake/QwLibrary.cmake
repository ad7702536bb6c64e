# Build layout shared by every library and test.
#
# Compile time: one precompiled header is built once for all libraries (qw_pch) and one for all
# tests (qw_testpch, which adds GoogleTest); every other target reuses it. The headers in it are the
# Qt and standard headers nearly every file includes; project headers stay out, so editing one of
# them never rebuilds the header. Sources are compiled in unity batches (QW_UNITY, on by default):
# a batch of a few files shares the parsing and the code generation of the inline Qt templates.
# A file that cannot share a batch (file-local names clashing with another file's) is marked with
# qw_no_unity().

option(QW_UNITY "Compile sources in unity batches" ON)
set(QW_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")

# The Qt and standard headers most files include. Whole module headers (<QtWidgets>) would make
# a header of 300 MB whose loading costs more per batch than it saves.
set(_qw_pch_headers
    <QString> <QStringList> <QVariant> <QList> <QHash> <QMap> <QSet> <QDate> <QDateTime> <QDir>
    <QFile> <QFileInfo> <QCoreApplication> <QRegularExpression> <QTimer> <QByteArray> <QPointer>
    <QSqlQuery> <QSqlDatabase> <QSqlError> <QSqlRecord>
    <QKeyEvent> <QImage> <QPixmap> <QPainter> <QFont> <QColor> <QIcon> <QAction> <QValidator>
    <QApplication> <QWidget> <QDialog> <QLabel> <QLineEdit> <QPushButton> <QHBoxLayout> <QVBoxLayout>
    <QGridLayout> <QFormLayout> <QComboBox> <QCheckBox> <QRadioButton> <QTabWidget> <QMenu>
    <QToolButton> <QTableView> <QHeaderView> <QFrame> <QGroupBox> <QStackedWidget> <QTreeWidget>
    <QPlainTextEdit> <QMessageBox>
    <algorithm> <cmath> <functional> <map> <memory> <optional> <set> <string> <utility> <vector>)

add_library(qw_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
target_link_libraries(qw_pch PUBLIC Qt6::Core Qt6::Sql Qt6::Gui Qt6::Widgets)
target_compile_definitions(qw_pch PUBLIC QT_NO_KEYWORDS)
target_precompile_headers(qw_pch PRIVATE ${_qw_pch_headers})

function(_qw_unity target)
  if(QW_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QW_UNITY_BATCH})
  endif()
endfunction()

# Files listed here are compiled alone, outside any unity batch.
function(qw_no_unity)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# One static library per subsystem folder: every .cpp in the folder belongs to it.
# (WIDGETS is kept for readability: every library shares the one header with the widget classes.)
function(qw_library name)
  cmake_parse_arguments(ARG "WIDGETS" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB _hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${_srcs} ${_hdrs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Sql Qt6::Gui Qt6::Widgets ${ARG_DEPS})
  target_precompile_headers(${name} REUSE_FROM qw_pch)
  target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS)
  _qw_unity(${name})
endfunction()

# One test executable per subsystem; every .cpp in the folder is part of it.
function(qw_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(NOT TARGET qw_testpch)
    add_library(qw_testpch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
    target_link_libraries(qw_testpch PUBLIC Qt6::Core Qt6::Sql Qt6::Gui Qt6::Widgets GTest::gtest)
    target_compile_definitions(qw_testpch PUBLIC QT_NO_KEYWORDS)
    target_precompile_headers(qw_testpch PRIVATE ${_qw_pch_headers} <gtest/gtest.h>)
    if(NOT QW_TEST_OPTIMIZE)
      target_compile_options(qw_testpch PRIVATE -O0)
    endif()
  endif()
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${_srcs} ${PROJECT_SOURCE_DIR}/tests/common/test_main.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} qw_testsupport GTest::gtest)
  target_precompile_headers(${name} REUSE_FROM qw_testpch)
  # Fixtures in anonymous namespaces are fine; in a unity batch GCC takes their files for headers.
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  # The test sources themselves (gtest macros, fixtures) are compiled unoptimised: that takes
  # about 40% less compiler time, and the code under test keeps the product's optimisation.
  # The flag must match qw_testpch's, or GCC rejects the precompiled header.
  if(NOT QW_TEST_OPTIMIZE)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  _qw_unity(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
