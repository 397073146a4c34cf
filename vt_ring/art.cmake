# marker geometry, diagram drawings and the picture resources
