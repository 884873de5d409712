# Sourced by the web scripts: what Debian's emscripten needs from this machine's node while
# it builds. Its JavaScript tools (acorn) are Debian's node modules, which this node does
# not look for by itself. The built programs need nothing of it.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
