# AddressSanitizer + UndefinedBehaviorSanitizer for every target, JUCE included.
if(BRACKENVOX_SANITIZE)
    if(MSVC)
        add_compile_options(/fsanitize=address)
    else()
        add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
        add_link_options(-fsanitize=address,undefined)
    endif()
endif()

# ThreadSanitizer for every target, JUCE included (the thread tests' own build).
if(BRACKENVOX_THREAD_SANITIZE)
    if(BRACKENVOX_SANITIZE)
        message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer")
    endif()
    # Line tables, so that each report names the lines.
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g1)
    add_link_options(-fsanitize=thread)
endif()
