# JUCE's LV2 client with two changes that an optional input bus (Quellor's
# key) needs, made on a copy in the build tree; the shared JUCE tree stays as
# Debian ships it. LV2 lets a host leave an optional port unconnected, where
# the client would copy from a null pointer: such a port and the inputs after
# it are left out of the block, as a host leaves out a bus it disabled. And
# the optional input ports are marked as a side-chain (lv2:isSideChain), which
# the client does not write, so that hosts offer them as one.

# Replaces the one occurrence (or the few alike) of from in the variable named
# by text; fails when there is none, as after an update of JUCE.
function(qo_replace_once text from to)
    string(FIND "${${text}}" "${from}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "JUCE's LV2 client has changed: no \"${from}\"")
    endif()
    string(REPLACE "${from}" "${to}" replaced "${${text}}")
    set(${text} "${replaced}" PARENT_SCOPE)
endfunction()

# For the LV2 build of plug-in target plugin, where there is one.
function(qo_patch_lv2_client plugin)
    if(NOT TARGET ${plugin}_LV2)
        return()
    endif()

    set(original "${QO_JUCE_DIR}/modules/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp")
    file(READ "${original}" source)

    qo_replace_once(source
        [=[processor->setNonRealtime (ports.isFreeWheeling());]=]
        [=[processor->setNonRealtime (ports.isFreeWheeling()); auto connectedInputs = processor->getTotalNumInputChannels();]=])
    qo_replace_once(source
        [=[audio.copyFrom (i, 0, ports.getBufferForAudioInput (i), audio.getNumSamples());]=]
        [=[{ if (const auto* input = ports.getBufferForAudioInput (i)) audio.copyFrom (i, 0, input, audio.getNumSamples()); else { audio.clear (i, 0, audio.getNumSamples()); connectedInputs = jmin (connectedInputs, i); } }]=])
    qo_replace_once(source
        [=[const ScopedLock lock { processor->getCallbackLock() };]=]
        [=[const ScopedLock lock { processor->getCallbackLock() }; AudioBuffer<float> connected (audio.getArrayOfWritePointers(), jmax (connectedInputs, processor->getTotalNumOutputChannels()), audio.getNumSamples());]=])
    qo_replace_once(source
        [=[processor->processBlock (audio, midi);]=]
        [=[processor->processBlock (connected, midi);]=])
    qo_replace_once(source
        [=[processor->processBlockBypassed (audio, midi);]=]
        [=[processor->processBlockBypassed (connected, midi);]=])
    qo_replace_once(source
        [=[os << "\t\tlv2:portProperty lv2:connectionOptional ;\n";]=]
        [=[os << (isInput ? "\t\tlv2:portProperty lv2:connectionOptional , lv2:isSideChain ;\n" : "\t\tlv2:portProperty lv2:connectionOptional ;\n");]=])

    # Rewritten only when it changes, so that a new configure rebuilds nothing.
    set(patched "${CMAKE_BINARY_DIR}/lv2-client/juce_audio_plugin_client_LV2.cpp")
    file(WRITE "${patched}.new" "${source}")
    configure_file("${patched}.new" "${patched}" COPYONLY)

    get_target_property(sources juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE ".*/juce_audio_plugin_client_LV2\\.cpp$" "${patched}")
    set_target_properties(juce_audio_plugin_client_LV2 PROPERTIES INTERFACE_SOURCES "${sources}")
    set_source_files_properties("${patched}" TARGET_DIRECTORY ${plugin}_LV2 PROPERTIES COMPILE_OPTIONS -w)
endfunction()
