# cmake -DTARGET=name -DLINKS_FILE=file -DFORBIDDEN="a;b" -P CheckLinks.cmake
# Fails, naming the culprits, when the link list in LINKS_FILE holds a forbidden library.
cmake_minimum_required(VERSION 3.25)
file(READ ${LINKS_FILE} links)
set(found)
foreach(library IN LISTS FORBIDDEN)
    if(library IN_LIST links)
        list(APPEND found ${library})
    endif()
endforeach()
if(found)
    message(FATAL_ERROR "${TARGET} links ${found}; it links: ${links}")
endif()
message(STATUS "${TARGET} links none of: ${FORBIDDEN}")
