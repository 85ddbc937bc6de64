// The precompiled Qt headers are built with this file; it holds nothing of its own.
