add_library(vidrex_platform STATIC
    ${CMAKE_CURRENT_LIST_DIR}/appfolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/textfiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/messages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/serialdevices.cpp
    ${CMAKE_CURRENT_LIST_DIR}/serialport.cpp
)
target_link_libraries(vidrex_platform PUBLIC Threads::Threads)
