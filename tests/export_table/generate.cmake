# Runs the export-table generator on TABLE into OUT, as the configure does.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ExportTable.cmake)
kelpanto_generate_export_table(${TABLE} ${OUT} KELPANTO_9.9)
