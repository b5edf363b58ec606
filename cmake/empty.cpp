// Placeholder translation unit for a service that has no sources yet.
