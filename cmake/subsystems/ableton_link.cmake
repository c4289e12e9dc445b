# Ableton Link (Debian's ableton-link-dev, header-only, on standalone asio). Only the
# play head's Link session includes its headers; the rest of the engine sees a small
# interface of its own.
find_package(AbletonLink REQUIRED CONFIG PATHS /usr/share/cmake/AbletonLinkConfig)
target_link_libraries(vux_document PRIVATE Ableton::Link)
