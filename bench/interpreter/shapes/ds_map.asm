; code room_code arguments 0 locals arguments keys mp i __t n key
    call.i ds_map_create [0]
    pop.v.v $mp$ [-7]
    push.i.e 0
    conv.i.v
    pop.v.v $i$ [-7]
for_1:
    push.v $i$ [-7]
    push.i.e 100
    conv.i.v
    set.v.v [256]
    bf endfor_3
    push.s "key"
    conv.s.v
    push.v $i$ [-7]
    call.i string [1]
    add.v.v
    push.v $i$ [-7]
    conv.v.i
    pop.v.v $keys[]$ [-7]
    push.i.e 0
    conv.i.v
    push.v $i$ [-7]
    conv.v.i
    push.v $keys[]$ [-7]
    push.v $mp$ [-7]
    call.i ds_map_add [3]
    popz.v
step_2:
    push.v $i$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $i$ [-7]
    b for_1
endfor_3:
    call.i get_timer [0]
    pop.v.v $__t$ [-7]
    push.i.e 0
    conv.i.v
    pop.v.v $n$ [-7]
for_4:
    push.v $n$ [-7]
    push.i 2000000
    conv.i.v
    set.v.v [256]
    bf endfor_6
    push.v $n$ [-7]
    push.i.e 100
    conv.i.v
    mod.v.v
    conv.v.i
    push.v $keys[]$ [-7]
    pop.v.v $key$ [-7]
    push.v $key$ [-7]
    push.v $mp$ [-7]
    call.i ds_map_find_value [2]
    push.i.e 1
    conv.i.v
    add.v.v
    push.v $key$ [-7]
    push.v $mp$ [-7]
    call.i ds_map_replace [3]
    popz.v
step_5:
    push.v $n$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $n$ [-7]
    b for_4
endfor_6:
    call.i get_timer [0]
    push.v $__t$ [-7]
    sub.v.v
    pop.v.v $__t$ [-7]
    push.s "@ "
    conv.s.v
    push.v $__t$ [-7]
    call.i string [1]
    add.v.v
    push.s " "
    conv.s.v
    add.v.v
    push.s "key7"
    conv.s.v
    push.v $mp$ [-7]
    call.i ds_map_find_value [2]
    push.v $mp$ [-7]
    call.i ds_map_size [1]
    add.v.v
    call.i string [1]
    add.v.v
    call.i show_debug_message [1]
    popz.v
; end
