/* exists(file): 1 where the file is there, else 0. */
parse arg file
return stream(file, 'c', 'query exists') \= ''
