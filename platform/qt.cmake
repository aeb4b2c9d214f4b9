add_library(vidrex_platform_qt STATIC
    ${CMAKE_CURRENT_LIST_DIR}/fonts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/drawsurface.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics.cpp
)
target_link_libraries(vidrex_platform_qt PUBLIC vidrex_platform Qt6::Widgets)
