// The embedded resources register themselves from their generated sources.
