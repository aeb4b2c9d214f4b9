add_library(vidrex_platform_movie STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ffutil.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frameindex.cpp
    ${CMAKE_CURRENT_LIST_DIR}/movielayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/videodecoder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/framecache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/movieclock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wakeup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/moviecore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picturescaler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/videoplayback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/thumbnails.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound.cpp
    ${CMAKE_CURRENT_LIST_DIR}/retirement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ffmovie.cpp
    ${CMAKE_CURRENT_LIST_DIR}/movieview.cpp
    ${CMAKE_CURRENT_LIST_DIR}/movieview.h
)
target_link_libraries(vidrex_platform_movie PUBLIC
    Qt6::Widgets PkgConfig::FFMPEG PkgConfig::SDL2 Threads::Threads)
