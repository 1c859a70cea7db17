# The setup page's files, compiled into the server (alpaca/setup_assets.h).
include(${PROJECT_SOURCE_DIR}/cmake/embedded_files.cmake)
tolvane_embed_files(tolvane_alpaca
    NAMESPACE tolvane::alpaca::setup_assets
    HEADER alpaca/setup_assets.h
    FILES ${CMAKE_CURRENT_LIST_DIR}/setup_page.html
          ${CMAKE_CURRENT_LIST_DIR}/setup_page.js
          ${CMAKE_CURRENT_LIST_DIR}/setup_page.css)
