# the module window and the entry points
