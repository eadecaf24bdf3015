// The precompiled test headers need a target of their own to be built in.
