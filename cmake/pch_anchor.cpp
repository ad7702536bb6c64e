// Anchors the shared precompiled header: the target built from this file exists only to own it.
